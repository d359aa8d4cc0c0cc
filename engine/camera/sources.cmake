target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CameraView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Camera.cpp
)
