/* Quarrow : Ironmire - symbolic names for the data files (this first line is never read) */
/* Values are plain decimal numbers: the game reads them with strtol and sscanf. */

/* Entity flags */
#define ENT_NOENVIRONMENT 1
#define ENT_BURNS 2
#define ENT_DIES 4
#define ENT_WEIGHTLESS 8
#define ENT_NOCOLLIDE 16
#define ENT_BOUNCES 32
#define ENT_AIMS 64
#define ENT_DISPOSABLE 128
#define ENT_RAPIDFIRE 256
#define ENT_FLIES 512
#define ENT_ITEMBIT 1024
#define ENT_EXPLODES 2048
#define ENT_FIRETRAIL 4096
#define ENT_PARTICLETRAIL 8192
#define ENT_HITMARK 16384
#define ENT_SMOKETRAIL 32768
#define ENT_HOPS 65536
#define ENT_STATIC 131072
#define ENT_SWIMS 262144
#define ENT_TRAINBIT 524288
#define ENT_TELEPORTING 1048576
#define ENT_IMMUNE 2097152
#define ENT_INERT 4194304
#define ENT_SLIDES 8388608
#define ENT_BURSTFIRE 16777216
#define ENT_EXPLOSIONPROOF 33554432
#define ENT_ALWAYSCHASE 67108864
#define ENT_NOJUMP 134217728
#define ENT_SPECIAL 268435456
#define ENT_SPARKTRAIL 536870912
#define ENT_BOSS 1073741824
#define ENT_GIBS -2147483648

/* On and off for the active fields of stage objects */
#define ACTIVE 1
#define INACTIVE 0

/* Item kinds: 0-4 weapons, 5-7 health, 8-14 points */
#define ITEM_PISTOL 0
#define ITEM_MACHINEGUN 1
#define ITEM_LASER 2
#define ITEM_GRENADES 3
#define ITEM_SPREAD 4
#define ITEM_HEALTH_SMALL 5
#define ITEM_HEALTH_MEDIUM 6
#define ITEM_HEALTH_LARGE 7
#define ITEM_POINTS_FIRST 8
#define ITEM_POINTS_LAST 14
#define ITEM_CARRIED 100
#define ITEM_COLLECTABLE 101
#define ITEM_HIDDEN 102

/* Weapon slots the hero can hold */
#define WP_PISTOL 0
#define WP_MACHINEGUN 1
#define WP_LASER 2
#define WP_GRENADES 3
#define WP_SPREAD 4

/* MIA kinds */
#define MIA_NORMAL 0
#define MIA_AQUA 1

/* Lifts and doors. Door kinds below 6 are upright doors, the rest slide. */
#define PLATFORM 0
#define NORMAL_DOOR 1
#define LOCKED_DOOR 2
#define GOLD_DOOR 3
#define SILVER_DOOR 4
#define BRONZE_DOOR 5
#define NORMAL_SLIDE 6
#define LOCKED_SLIDE 7
#define GOLD_SLIDE 8
#define SILVER_SLIDE 9
#define BRONZE_SLIDE 10

/* Where a lift begins: at its start point or at its end point */
#define TR_AT_START 1
#define TR_AT_END 0

/* Switch kinds */
#define SWT_NORMAL 0
#define SWT_TOGGLE 1
#define SWT_TIMED 2
#define SWT_PRESSURE 3
#define SWT_TIMED_PLAYER 4
#define SWT_PLAYER 5
#define SWT_USED 6

/* Trap kinds */
#define TRAP_TYPE_CRUSHER 0
#define TRAP_TYPE_MINE 1
#define TRAP_TYPE_SWING 2
#define TRAP_TYPE_STATIC 3
#define TRAP_TYPE_BARRIER 4
#define TRAP_TYPE_FLAME 5

/* Spawn point types */
#define SPW_HAZARD 0
#define SPW_ENEMY 1
#define SPW_ITEM 2
#define SPW_BOSS 3

/* Spawn point subtypes: boss slots for boss points, none for the others */
#define SPW_NOSUBTYPE 0
#define SPW_BOSS_SLOT0 0
#define SPW_BOSS_SLOT1 1
#define SPW_BOSS_SLOT2 2
#define SPW_BOSS_SLOT3 3
#define SPW_BOSS_SLOT4 4
#define SPW_BOSS_SLOT5 5
#define SPW_BOSS_SLOT6 6
#define SPW_BOSS_SLOT7 7
#define SPW_BOSS_SLOT8 8
#define SPW_BOSS_SLOT9 9

/* Hazard subtypes of hazard spawn points */
#define HAZARD_LAVABALLS 0
#define HAZARD_ROCKFALL 1
#define HAZARD_STALACTITES 2
#define HAZARD_BOMBARDMENT 3
#define HAZARD_BOULDERS 4
#define HAZARD_QUAKEROCKS 5
