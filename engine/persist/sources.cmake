# The per-user data folder, whole-file writes that survive a crash, and preferences.
target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/DataFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AtomicFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MoveAside.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Preferences.cpp
)
