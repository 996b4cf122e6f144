# Build settings: addresses and the file key. Tests override the addresses to reach a loopback peer.
# The vendor's folder below the Windows directory and the user's application data folder, and its key below the
# registry's Software. Libraries and settings on users' machines live there: not a choice, one definition, which the
# code reads from generated/BuildSettings.h, the installer script as VENDOR and the scripts from
# generated/BuildSettings.sh.
set(ZT_VENDOR_FOLDER "Orbenta")
# The addresses the program opens. Empty (the default): the user guide installed with the product, and no
# download page (a picture frame whose class is missing says the sender can send it again with its class).
set(ZT_HOME_ADDRESS "" CACHE STRING "Address the dialog's web address button opens (empty: the installed user guide)")
set(ZT_WEB_ADDRESS "www.orbenta.example" CACHE STRING "The vendor's web address shown in the dialog")
set(ZT_DOWNLOAD_PAGE "" CACHE STRING
    "Download page for a missing class, the class name appended (for example http://host/download.php?_pictureFrame=; empty: none)")
# No submission host by default: the program then mails through the user's own mail program, unless the user's
# setting "submissionServer" names a service.
set(ZT_SUBMISSION_HOST "" CACHE STRING "Host that receives picture frame submissions (empty: none)")
set(ZT_SUBMISSION_PORT 80 CACHE STRING "TCP port of the submission host")
if(NOT ZT_SUBMISSION_PORT MATCHES "^[0-9]+$" OR ZT_SUBMISSION_PORT LESS 1 OR ZT_SUBMISSION_PORT GREATER 65535)
  message(FATAL_ERROR "ZT_SUBMISSION_PORT must be a TCP port number (1 to 65535)")
endif()

# The file key that enciphers configuration, skeleton and mesh files: 73 NUL-free bytes as hex text. Stored
# libraries and class files depend on it, so it is chosen once and never changed.
set(ZT_FILE_KEY "6B26F0F08D824EFD550B56F7E5127297B5277519EE387E32EA532AAA52CB75DAAD6EDE4968EBB1C54BAE75DCA988F87383ECDA5CA41C386D68FF5509D3F922BD450C0CAFF540EBCF58"
    CACHE STRING "The file key: 73 NUL-free bytes as hex text")
string(LENGTH "${ZT_FILE_KEY}" zt_file_key_length)
if(NOT zt_file_key_length EQUAL 146 OR NOT ZT_FILE_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "ZT_FILE_KEY must be 146 hex digits (73 bytes)")
endif()
string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1," ZT_FILE_KEY_BYTES "${ZT_FILE_KEY}")
if(ZT_FILE_KEY_BYTES MATCHES "0x00,")
  message(FATAL_ERROR "ZT_FILE_KEY must not contain a NUL byte")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.h @ONLY)
# The same for the scripts (scripts/install-prefix reads the vendor's folder from the native tree's copy).
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.sh.in ${CMAKE_BINARY_DIR}/generated/BuildSettings.sh @ONLY)
target_include_directories(zt_flags INTERFACE ${CMAKE_BINARY_DIR}/generated)
