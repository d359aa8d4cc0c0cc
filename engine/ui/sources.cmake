target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UIText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIImage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UIRect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CanvasOrder.cpp
)
