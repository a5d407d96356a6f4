# vorn_library(name folder [SUBFOLDERS a b ...] DEPS ...): a static library of
# every .cpp directly in the folder (or, with SUBFOLDERS, directly in each of
# the named subfolders), or an interface library while there are none.
function(vorn_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;SUBFOLDERS" ${ARGN})
  set(globs "")
  if(ARG_SUBFOLDERS)
    foreach(sub ${ARG_SUBFOLDERS})
      list(APPEND globs ${CMAKE_SOURCE_DIR}/${folder}/${sub}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/${sub}/*.c)
    endforeach()
  else()
    set(globs ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  # A folder's Main.cpp is a program's entry point, never part of the library.
  list(FILTER sources EXCLUDE REGEX "/Main\\.cpp$")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  else()
    # No sources yet: a placeholder carrying the include folder only. Its DEPS
    # are left out, or a library of the link group standing on it would reach
    # back into the group through it (a dependency cycle CMake refuses).
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
  endif()
endfunction()

# vorn_test_code_options(target): test code and the fuzz targets' replay
# programs are compiled unoptimised: the time a suite runs is spent in the
# libraries, and most of a test file's compile time goes into optimising the
# expanded test macros (three to four times as long at -O1 with the
# sanitizers, whose checks are the same at -O0). A RelWithDebInfo build keeps
# line tables (-g1), so a failure's stack still names files and lines.
# -Winvalid-pch warns when a shared precompiled header cannot be used and the
# headers are read again.
function(vorn_test_code_options target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1> -Winvalid-pch)
  if(VORN_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
