# A content generator registers the stamp file its custom command touches
# and the target that drives it; the archive is packed after all of them.
#
#   add_custom_command(OUTPUT ${QUARROW_STAMP_DIR}/gfx.stamp ...)
#   add_custom_target(content_gfx ALL DEPENDS ${QUARROW_STAMP_DIR}/gfx.stamp)
#   quarrow_add_content(content_gfx ${QUARROW_STAMP_DIR}/gfx.stamp)
#
# Generators write their files below ${QUARROW_STAGE_DIR}, using the
# archive path as the relative path (gfx/main/title.png, sound/item.wav).

function(quarrow_add_content target stamp)
  set_property(GLOBAL APPEND PROPERTY QUARROW_CONTENT_TARGETS ${target})
  set_property(GLOBAL APPEND PROPERTY QUARROW_CONTENT_STAMPS ${stamp})
endfunction()

function(quarrow_pack_archive)
  get_property(targets GLOBAL PROPERTY QUARROW_CONTENT_TARGETS)
  get_property(stamps GLOBAL PROPERTY QUARROW_CONTENT_STAMPS)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/quarrow.pak
    COMMAND quarrow-pak build ${CMAKE_BINARY_DIR}/quarrow.pak.tmp ${QUARROW_STAGE_DIR}
    COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/quarrow.pak.tmp ${CMAKE_BINARY_DIR}/quarrow.pak
    DEPENDS quarrow-pak ${stamps}
    COMMENT "Packing quarrow.pak"
    VERBATIM)
  add_custom_target(archive ALL DEPENDS ${CMAKE_BINARY_DIR}/quarrow.pak)
  if(targets)
    add_dependencies(archive ${targets})
  endif()
endfunction()
