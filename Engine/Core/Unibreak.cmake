# libunibreak 6.1 as a static library, from the source tools/web/fetch-sources.sh brings into
# build/web-src (Debian's bookworm ships 1.1, whose source is not on the mirror; the window and
# the page must break lines alike, so both compile this one).
set(UNIBREAK_SRC ${CMAKE_SOURCE_DIR}/build/web-src/unibreak)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web/fetch-sources.sh unibreak RESULT_VARIABLE fetched)
if(NOT fetched EQUAL 0)
  message(FATAL_ERROR "tools/web/fetch-sources.sh could not bring libunibreak's source")
endif()
file(GLOB UNIBREAK_SOURCES ${UNIBREAK_SRC}/*.c)
add_library(unibreak STATIC ${UNIBREAK_SOURCES})
target_include_directories(unibreak SYSTEM PUBLIC ${UNIBREAK_SRC})
target_compile_options(unibreak PRIVATE -w)
