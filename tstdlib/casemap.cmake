# Unicode 8.0 case-mapping tables, generated at build time from Debian's unicode-data.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(KL_UNICODE_DATA_DIR /usr/share/unicode CACHE PATH "Folder of UnicodeData.txt, SpecialCasing.txt and DerivedAge.txt")
set(_kl_casemap_cpp ${CMAKE_CURRENT_BINARY_DIR}/casemap_tables.cpp)
add_custom_command(OUTPUT ${_kl_casemap_cpp}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/casemap_tables.py ${KL_UNICODE_DATA_DIR} ${_kl_casemap_cpp}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/casemap_tables.py
          ${KL_UNICODE_DATA_DIR}/UnicodeData.txt ${KL_UNICODE_DATA_DIR}/SpecialCasing.txt ${KL_UNICODE_DATA_DIR}/DerivedAge.txt
  COMMENT "Generating Unicode case-mapping tables")
target_sources(tstdlib PRIVATE ${_kl_casemap_cpp})
