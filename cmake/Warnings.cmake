# Warnings are set per target so third-party code and generated sources stay quiet.
function(tallistro_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
  # GCC 12 reports std::string concatenation as overlapping memcpy at -O2 (GCC bug 105329).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(TALLISTRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
