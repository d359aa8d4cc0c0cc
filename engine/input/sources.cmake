target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/InputState.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputStage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptedInput.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PointerDispatch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputRecord.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DigestList.cpp
)
