# Deletes the staged files of a folder that no source makes any more (a
# renamed recipe or score), so the archive never packs a stale entry.
#   cmake -DDIR=<staged folder> -DKEEP=<file listing the kept names> -P prune_stage.cmake
cmake_minimum_required(VERSION 3.16)
file(STRINGS "${KEEP}" kept)
file(GLOB staged RELATIVE "${DIR}" "${DIR}/*")
foreach(name IN LISTS staged)
  if(NOT name IN_LIST kept)
    message(STATUS "Removing stale ${DIR}/${name}")
    file(REMOVE "${DIR}/${name}")
  endif()
endforeach()
