target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigidBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Physics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ShapeRaycast.cpp
)

# Bullet's own CMake config is broken on Debian; pkg-config names it right.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
# Only this folder includes Bullet, yet every program linking the engine needs
# its libraries: compile privately, link through the interface.
target_link_libraries(shoe_engine PRIVATE PkgConfig::BULLET INTERFACE $<LINK_ONLY:PkgConfig::BULLET>)
