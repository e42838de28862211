# Writes the desktop entry at install time, with Exec naming the program under the prefix the
# install really uses. Included from cmake_install.cmake, where CMAKE_INSTALL_PREFIX is the
# install-time prefix; expects TALLISTRO_DESKTOP_TEMPLATE, TALLISTRO_BINDIR, TALLISTRO_DATADIR.

function(tallistro_install_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# An Exec value for one program path, by the desktop entry format's rules: an argument holding
# a reserved character is double-quoted with ", `, $ and \ escaped; % doubles; and the value as
# a whole escapes its backslashes once more.
function(tallistro_desktop_exec out path)
  set(value "${path}")
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "%" "%%" value "${value}")
  string(REPLACE "\\" "\\\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

tallistro_install_path(bindir "${TALLISTRO_BINDIR}")
tallistro_install_path(datadir "${TALLISTRO_DATADIR}")
tallistro_desktop_exec(TALLISTRO_DESKTOP_EXEC "${bindir}/tallistro")
set(entry "$ENV{DESTDIR}${datadir}/applications/tallistro.desktop")
message(STATUS "Installing: ${entry}")
configure_file("${TALLISTRO_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${entry}")
