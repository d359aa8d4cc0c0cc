target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/NavMeshSurface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NavAgent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Navigation.cpp
)
