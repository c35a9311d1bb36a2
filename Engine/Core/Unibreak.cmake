# libunibreak 6.1 as a static library, from the source tools/web/fetch-sources.sh brings into
# build/web-src (Debian's bookworm ships 1.1, whose source is not on the mirror; the window and
# the page must break lines alike, so both compile this one). Configuring only reads: the
# source is fetched by tools/street's install step, or by hand with the command named below.
set(UNIBREAK_SRC ${CMAKE_SOURCE_DIR}/build/web-src/unibreak)
if(NOT EXISTS ${UNIBREAK_SRC}/linebreak.c)
  message(FATAL_ERROR "libunibreak's source is not in ${UNIBREAK_SRC}: bring it with "
                      "`bash tools/web/fetch-sources.sh unibreak` (tools/street play and test do it)")
endif()
file(GLOB UNIBREAK_SOURCES ${UNIBREAK_SRC}/*.c)
add_library(unibreak STATIC ${UNIBREAK_SOURCES})
target_include_directories(unibreak SYSTEM PUBLIC ${UNIBREAK_SRC})
target_compile_options(unibreak PRIVATE -w)
