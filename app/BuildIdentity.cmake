# Writes the game's build identity, the source commit it was built from, into
# OUTPUT, but only when it changed, so an unchanged tree rebuilds nothing. Run at
# every build (cmake -P), since a commit changes no file the build knows of.
# A tree with changes not yet committed says so ("-dirty"); a tree that is not a
# git checkout is "unknown". The build type is left out on purpose: a record made
# in the optimised build replays in the sanitizer build of the same commit.
execute_process(COMMAND git -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
  OUTPUT_VARIABLE identity OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR identity STREQUAL "")
  set(identity unknown)
endif()
set(text "#pragma once\n// Written at build time by app/BuildIdentity.cmake.\nnamespace app {\ninline constexpr const char* kBuildIdentity = \"${identity}\";\n}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT "${old}" STREQUAL "${text}")
  file(WRITE ${OUTPUT} "${text}")
endif()
