target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshSurface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavAgent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavCrowd.cpp
)

# Recast and Detour ship no CMake config: find their headers and libraries by name.
find_path(RECAST_INCLUDE Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
# Only this folder includes them, yet every program linking the engine needs
# their libraries: the headers reach the sources that wrap them, while the
# libraries go with the engine to every program.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/Navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshBuild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavQueries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavCrowd.cpp
  PROPERTIES COMPILE_OPTIONS "-isystem;${RECAST_INCLUDE}")
target_link_libraries(shoe_engine PUBLIC ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
