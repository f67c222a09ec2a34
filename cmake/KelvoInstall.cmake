# What `cmake --install BUILD --prefix PREFIX` puts under PREFIX: kelvolink in bin/, its ICE module
# in the module folder it looks in (KL_INSTALL_MODULEDIR, relative to bin/ as the program names
# it), and for the desktop the entry, the icon at the usual sizes and the AppStream component in
# share/. Assets, translations and the overlay's fonts are built into the program; the system's
# font packages (README) are not copied. The demo and test tools join only with KL_INSTALL_TOOLS.
if(NOT TARGET kelvolink)
  return()
endif()

install(TARGETS kelvolink RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A test tree's schemas are a shared library (common/proto): it goes to the module folder and
# the installed programs find it there, not in the build tree.
set(_kl_installed_rpath "")
if(TARGET kprotogen)
  install(TARGETS kprotogen LIBRARY DESTINATION ${KL_INSTALL_MODULEDIR})
  set(_kl_installed_rpath "\$ORIGIN/${KL_INSTALLED_MODULE_FOLDER}")
  set_target_properties(kelvolink PROPERTIES INSTALL_RPATH "${_kl_installed_rpath}")
endif()
if(TARGET icemodule)
  install(TARGETS icemodule LIBRARY DESTINATION ${KL_INSTALL_MODULEDIR})
endif()

# The desktop entry and the AppStream component, named by the program's desktop id.
set(_kl_desktop_gen ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/assets/desktop/kelvolink.desktop.in ${_kl_desktop_gen}/${KL_APP_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/assets/desktop/kelvolink.metainfo.xml.in ${_kl_desktop_gen}/${KL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${_kl_desktop_gen}/${KL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_kl_desktop_gen}/${KL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the SVG artwork (the shell's and the player's window icon too) and a PNG of it at each
# of the sizes desktops look for, rendered at build time.
set(KL_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(_kl_icon_svg ${CMAKE_SOURCE_DIR}/assets/icons/kelvolink.svg)
find_program(KL_RSVG_CONVERT rsvg-convert REQUIRED)
set(_kl_icon_pngs "")
foreach(size ${KL_ICON_SIZES})
  set(_png ${_kl_desktop_gen}/icons/${size}x${size}/${KL_APP_ID}.png)
  add_custom_command(OUTPUT ${_png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_kl_desktop_gen}/icons/${size}x${size}
    COMMAND ${KL_RSVG_CONVERT} -w ${size} -h ${size} -o ${_png} ${_kl_icon_svg}
    DEPENDS ${_kl_icon_svg} COMMENT "Icon ${size}x${size}" VERBATIM)
  list(APPEND _kl_icon_pngs ${_png})
  install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(kelvolink_icons ALL DEPENDS ${_kl_icon_pngs})
install(FILES ${_kl_icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${KL_APP_ID}.svg)

if(KL_INSTALL_TOOLS)
  install(TARGETS demohost klhosts knlecho netimpair RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(_kl_installed_rpath)
    set_target_properties(demohost klhosts knlecho netimpair PROPERTIES INSTALL_RPATH "${_kl_installed_rpath}")
  endif()
endif()
