# Finding what emag builds on. A missing dependency stops the configure step with the Debian
# package that provides it, rather than leaving a part out: scripts/deps.sh installs them all.

# emag_require_package(NAME DEBIAN_PACKAGE [find_package arguments...])
macro(emag_require_package name debian_package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "emag needs ${name}: install the Debian package ${debian_package} "
                        "(scripts/deps.sh installs every package the build needs)")
  endif()
endmacro()

# emag_require_module(PREFIX PKG_CONFIG_MODULE DEBIAN_PACKAGE): the module as the imported
# target PkgConfig::PREFIX.
macro(emag_require_module prefix module debian_package)
  emag_require_package(PkgConfig pkg-config)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    message(FATAL_ERROR "emag needs ${module}: install the Debian package ${debian_package} "
                        "(scripts/deps.sh installs every package the build needs)")
  endif()
endmacro()

# emag_part_missing(MESSAGE...): a part of emag that this build has to do without. A warning says
# so; on CI (CI=true in the environment), which installs everything, it is an error, so that no
# part goes untested unseen.
function(emag_part_missing)
  string(JOIN "" text ${ARGV})
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${text} (CI=true: CI builds every part)")
  endif()
  message(WARNING "${text}")
endfunction()

# emag_optional_module(PREFIX PKG_CONFIG_MODULE DEBIAN_PACKAGE WHAT): like emag_require_module
# for a part that may be left out; without the module emag_part_missing says what is left out
# and which package brings it back, and PREFIX_FOUND is false.
macro(emag_optional_module prefix module debian_package what)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  endif()
  if(NOT ${prefix}_FOUND)
    emag_part_missing("emag: ${module} not found, so ${what} is left out of this build; install "
                      "the Debian package ${debian_package} to build it")
  endif()
endmacro()

# emag_require_file(VARIABLE PATH DEBIAN_PACKAGE DESCRIPTION): a data file of a package, as a
# cache variable that may point elsewhere.
macro(emag_require_file variable path debian_package description)
  set(${variable} ${path} CACHE FILEPATH "${description}")
  if(NOT EXISTS "${${variable}}")
    message(FATAL_ERROR "emag needs ${description} at ${${variable}}: install the Debian package "
                        "${debian_package}, or set ${variable} to where it is")
  endif()
endmacro()

# emag_require_program(VARIABLE NAME DEBIAN_PACKAGE): a program that tests or build steps run.
macro(emag_require_program variable name debian_package)
  find_program(${variable} ${name})
  if(NOT ${variable})
    message(FATAL_ERROR "emag needs the program ${name}: install the Debian package "
                        "${debian_package} (scripts/deps.sh installs every package the build needs)")
  endif()
endmacro()
