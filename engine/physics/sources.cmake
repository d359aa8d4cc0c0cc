target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Collider.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RigidBody.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Physics.cpp
)
