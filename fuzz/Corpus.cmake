# netvane_fuzz_corpus: writes fuzz/corpus from the simulated devices' datagrams. Included by a
# configuration that has the device model; built on request only. Run from the repository root:
#   <build>/bin/netvane_fuzz_corpus fuzz/corpus
add_executable(netvane_fuzz_corpus EXCLUDE_FROM_ALL
  ${PROJECT_SOURCE_DIR}/fuzz/make_corpus.cpp
  ${PROJECT_SOURCE_DIR}/fuzz/FuzzEntries.cpp)
target_include_directories(netvane_fuzz_corpus PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(netvane_fuzz_corpus PRIVATE netvane_simmodel netvane_engine)
