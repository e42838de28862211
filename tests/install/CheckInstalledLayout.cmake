# Installs the build under a prefix that is not the configured one (with a space, as a user's
# folder may have) and checks what a desktop needs: the entry passes desktop-file-validate, its
# Exec names the installed program, and that program and its Samples are where the link says.
# Run as: cmake -DBUILD_DIR=... -DWORK_DIR=... -P CheckInstalledLayout.cmake

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
set(prefix "${WORK_DIR}/opt/tallistro test")
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(entry "${prefix}/share/applications/tallistro.desktop")
execute_process(COMMAND "${DESKTOP_FILE_VALIDATE}" "${entry}" RESULT_VARIABLE status
                OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT status EQUAL 0 OR NOT report STREQUAL "")
  message(FATAL_ERROR "desktop-file-validate ${entry}: ${status}\n${report}")
endif()

# %F: "Open with Tallistro" passes the chosen files and folders to the window.
file(STRINGS "${entry}" exec REGEX "^Exec=")
set(expected "Exec=\"${prefix}/bin/tallistro\" %F")
if(NOT exec STREQUAL expected)
  message(FATAL_ERROR "the entry says '${exec}', expected '${expected}'")
endif()
# Every kind of file the program reads is offered to it, and folders.
file(STRINGS "${entry}" mimeTypes REGEX "^MimeType=")
string(REPLACE "\\;" ";" mimeTypes "${mimeTypes}")  # file(STRINGS) escapes each ";"
foreach(type text/plain text/html application/pdf
             application/vnd.openxmlformats-officedocument.wordprocessingml.document
             application/vnd.oasis.opendocument.text application/zip application/x-7z-compressed
             application/x-compressed-tar message/rfc822 application/mbox application/msword
             application/rtf
             application/vnd.openxmlformats-officedocument.presentationml.presentation
             application/vnd.oasis.opendocument.presentation application/epub+zip image/png image/jpeg image/tiff
             inode/directory)
  string(REPLACE "+" "[+]" pattern "${type}")  # a + in a type is no regex quantifier
  if(NOT mimeTypes MATCHES "[=;]${pattern};")
    message(FATAL_ERROR "the entry's MimeType lacks ${type}: '${mimeTypes}'")
  endif()
endforeach()

foreach(path bin/tallistro bin/tallistro-extract libexec/tallistro/Samples
             libexec/tallistro/tallistro-pdf libexec/tallistro/tallistro-unpack
             share/icons/hicolor/128x128/apps/tallistro.png)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "not installed, or a link that leads nowhere: ${prefix}/${path}")
  endif()
endforeach()

# The installed command finds the archive reader it runs as a child, beside the window program.
file(WRITE "${WORK_DIR}/letter.txt" "Ann\r\nConcord NH 03301\r\n")
file(ARCHIVE_CREATE OUTPUT "${WORK_DIR}/letters.tar.gz" PATHS "${WORK_DIR}/letter.txt"
     FORMAT gnutar COMPRESSION GZip)
execute_process(COMMAND "${prefix}/bin/tallistro-extract" --mode 1 "${WORK_DIR}/letters.tar.gz"
                RESULT_VARIABLE status OUTPUT_VARIABLE rows ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT rows MATCHES "Concord NH 03301")
  message(FATAL_ERROR "the installed command did not read a tar.gz: ${status}\n${errors}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
