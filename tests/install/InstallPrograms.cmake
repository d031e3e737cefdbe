# Installs the build tree BUILD into a fresh PREFIX and checks that every
# program is there and runs (its --version line).
#   cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -DVERSION=<x.y.z> -P InstallPrograms.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${log}")
endif()
foreach(program quarlo quarlo-decode quarlo-dwt quarlo-psnr quarlo-image)
  set(path "${PREFIX}/bin/${program}")
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} was not installed")
  endif()
  execute_process(COMMAND "${path}" --version RESULT_VARIABLE status OUTPUT_VARIABLE out)
  if(NOT status EQUAL 0 OR NOT out STREQUAL "${program} ${VERSION}\n")
    message(FATAL_ERROR "${path} --version: status ${status}, '${out}'")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
