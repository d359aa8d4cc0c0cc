target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MeshRenderer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DirectionalLight.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DrawList.cpp
)
