# Local stand-ins for the analytics services: JSON stays inside the .cpp files.
target_sources(shoe_engine PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnalyticsSettings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EventFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SocialService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DesignService.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ServicesStage.cpp
)
