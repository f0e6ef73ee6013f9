# ARAP_SANITIZE=ON builds for scripts/test --sanitize (in a build folder of
# its own): engine code and the engine tests are instrumented with
# AddressSanitizer and UndefinedBehaviorSanitizer (arap_sanitize), window
# code is compiled as the normal build compiles it, so the compiler cache
# serves its objects; every program links the sanitizer runtimes.
option(ARAP_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ARAP_SANITIZE)
  add_link_options(-fsanitize=address,undefined)
endif()

function(arap_sanitize target)
  if(ARAP_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    set_target_properties(${target} PROPERTIES ARAP_SANITIZED ON)
  endif()
endfunction()
