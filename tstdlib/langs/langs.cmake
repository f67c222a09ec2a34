# Message catalogues of the UI languages: every assets/locale/<code>.po is compiled with msgfmt
# and embedded into tstdliblangs.
find_program(KL_MSGFMT msgfmt REQUIRED)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
file(GLOB _kl_po_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/locale/*.po)
set(_kl_mo_files)
set(_kl_mo_args)
foreach(_po ${_kl_po_files})
  get_filename_component(_code ${_po} NAME_WE)
  set(_mo ${CMAKE_CURRENT_BINARY_DIR}/locale/${_code}.mo)
  add_custom_command(OUTPUT ${_mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/locale
    COMMAND ${KL_MSGFMT} --check -o ${_mo} ${_po}
    DEPENDS ${_po}
    COMMENT "Compiling message catalogue ${_code}")
  list(APPEND _kl_mo_files ${_mo})
  list(APPEND _kl_mo_args ${_code}=${_mo})
endforeach()
set(_kl_catalogue_cpp ${CMAKE_CURRENT_BINARY_DIR}/langs_catalogues.cpp)
add_custom_command(OUTPUT ${_kl_catalogue_cpp}
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/langs_catalogues.py ${_kl_catalogue_cpp} ${_kl_mo_args}
  DEPENDS ${_kl_mo_files} ${CMAKE_CURRENT_SOURCE_DIR}/langs_catalogues.py
  COMMENT "Embedding message catalogues")
target_sources(tstdliblangs PRIVATE ${_kl_catalogue_cpp})
