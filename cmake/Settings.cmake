# Build settings: addresses and the file key. Tests override the addresses to reach a loopback peer.
set(ZT_HOME_PAGE "http://www.orbenta.example/" CACHE STRING "The vendor's home page opened from the program")
set(ZT_WEB_ADDRESS "www.orbenta.example" CACHE STRING "The vendor's web address shown in the dialog")
set(ZT_DOWNLOAD_SERVER "http://www.orbenta.example/" CACHE STRING "Server of the download page for missing classes")
set(ZT_SUBMISSION_HOST "mail.orbenta.example" CACHE STRING "Host that receives picture frame submissions")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
target_include_directories(zt_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)
