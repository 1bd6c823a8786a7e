# The web page's build (Emscripten, `emcmake cmake --preset web`): what the main tree needs to be
# compiled to WebAssembly.
#
# The generators of program data are host programs, so they come from a native build of emag,
# EMAG_NATIVE_BUILD, which exports them as imported targets of the same names
# (emag-generators.cmake): the build steps that run them stay as they are.
set(EMAG_NATIVE_BUILD "" CACHE PATH "A native build tree of emag, whose generators the page's build runs")
set(generators_file "${EMAG_NATIVE_BUILD}/emag-generators.cmake")
if(NOT EXISTS "${generators_file}")
  message(FATAL_ERROR "the page's build needs a native build of emag for its generators: set "
                      "EMAG_NATIVE_BUILD to one (scripts/build-web.sh makes build-web/native)")
endif()
include("${generators_file}")
foreach(generator IN LISTS EMAG_GENERATORS)
  if(NOT TARGET ${generator})
    message(FATAL_ERROR "${generators_file} has no ${generator}: reconfigure ${EMAG_NATIVE_BUILD}")
  endif()
  get_target_property(program ${generator} LOCATION)
  if(NOT EXISTS "${program}")
    message(FATAL_ERROR "${program} is not built: build ${generator} in ${EMAG_NATIVE_BUILD} "
                        "first (cmake --build ${EMAG_NATIVE_BUILD} --target ${generator})")
  endif()
endforeach()

# The machine unwinds the program with a C++ exception, and Asyncify suspends the stack at the
# host's wait for a refresh; Asyncify works with Emscripten's JavaScript exceptions.
add_compile_options(-fexceptions -msimd128)
add_link_options(-fexceptions)
