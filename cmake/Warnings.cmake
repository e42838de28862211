# Warnings are set per target so third-party code and generated sources stay quiet.
function(tallistro_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)
  if(TALLISTRO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
