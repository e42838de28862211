# One switch for the whole tree: a sanitized build must not link unsanitized objects of ours.
if(TALLISTRO_THREAD_SANITIZE AND (TALLISTRO_SANITIZE OR TALLISTRO_FUZZ))
  message(FATAL_ERROR "TALLISTRO_THREAD_SANITIZE cannot share a build with another sanitizer")
endif()
# The fuzz build (clang) also gives libFuzzer the coverage of everything the targets link.
if(TALLISTRO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(TALLISTRO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
if(TALLISTRO_THREAD_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
