# The fuzz targets, in one place: fuzz/CMakeLists.txt links each over
# libFuzzer, tests/hardening over a replay main that runs the saved inputs.
# Target NAME reads fuzz/corpus/NAME and fuzz/regressions/NAME.

set(QUARLO_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(QUARLO_FUZZ_TARGETS param inp dialogue encode decode roundtrip image)

set(QUARLO_FUZZ_param_SOURCES ParamFuzzer.cpp)
set(QUARLO_FUZZ_param_DEPS quarlo_runfiles)
set(QUARLO_FUZZ_inp_SOURCES InpFuzzer.cpp)
set(QUARLO_FUZZ_inp_DEPS quarlo_frame)
set(QUARLO_FUZZ_dialogue_SOURCES DialogueFuzzer.cpp)
set(QUARLO_FUZZ_dialogue_DEPS quarlo_app)
set(QUARLO_FUZZ_encode_SOURCES EncodeFuzzer.cpp FuzzFrame.cpp FuzzLayers.cpp)
set(QUARLO_FUZZ_encode_DEPS quarlo_app)
set(QUARLO_FUZZ_decode_SOURCES DecodeFuzzer.cpp)
set(QUARLO_FUZZ_decode_DEPS quarlo_decoder)
set(QUARLO_FUZZ_roundtrip_SOURCES RoundTripFuzzer.cpp FuzzFrame.cpp FuzzLayers.cpp)
set(QUARLO_FUZZ_roundtrip_DEPS quarlo_decoder quarlo_app)
set(QUARLO_FUZZ_image_SOURCES ImageFuzzer.cpp)
set(QUARLO_FUZZ_image_DEPS quarlo_image)

# quarlo_fuzz_executable(EXE TARGET EXTRA_SOURCE...): the target's sources
# plus the given ones (a main, or none for libFuzzer's), warnings as usual.
function(quarlo_fuzz_executable exe target)
  set(sources)
  foreach(source ${QUARLO_FUZZ_${target}_SOURCES})
    list(APPEND sources ${QUARLO_FUZZ_DIR}/${source})
  endforeach()
  add_executable(${exe} ${sources} ${ARGN})
  target_compile_options(${exe} PRIVATE ${QUARLO_WARNINGS})
  target_include_directories(${exe} PRIVATE ${QUARLO_FUZZ_DIR})
  target_link_libraries(${exe} PRIVATE ${QUARLO_FUZZ_${target}_DEPS})
endfunction()
