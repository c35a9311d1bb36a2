# SQLite for the wasm module, compiled from the amalgamation that tools/web/fetch-sources.sh
# makes in build/web-src (nothing of it is committed).
set(WEB_SRC ${CMAKE_SOURCE_DIR}/build/web-src)
if(NOT EXISTS ${WEB_SRC}/sqlite/sqlite3.c)
  message(FATAL_ERROR "SQLite's amalgamation is not in ${WEB_SRC}/sqlite: make it with "
                      "`bash tools/web/fetch-sources.sh sqlite` (tools/street web and web-test do it)")
endif()

# The module is single-threaded and loads no extensions. Every commit checkpoints, so the
# store's main file alone holds every committed save: that file is what the page copies.
add_library(web_sqlite STATIC ${WEB_SRC}/sqlite/sqlite3.c)
target_include_directories(web_sqlite SYSTEM PUBLIC ${WEB_SRC}/sqlite)
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_DEFAULT_WAL_AUTOCHECKPOINT=1)
target_compile_options(web_sqlite PRIVATE -w)

set(STREET_SQLITE web_sqlite)
