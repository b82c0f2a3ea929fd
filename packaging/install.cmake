# Install rules and the Debian package. The layout is fixed relative to the
# prefix because the program finds its data at bin/../share/nolt/resources/base
# (see src/core/resources.h), so an unpacked package works from any folder.
set(NOLT_PKG ${CMAKE_SOURCE_DIR}/packaging)
set(NOLT_APP_ID com.example.lumo_keys.Nolt)
set(NOLT_UDEV_RULES_DIR lib/udev/rules.d CACHE STRING
    "Folder of the udev rule, relative to the prefix (udev reads /usr/lib/udev/rules.d)")

install(TARGETS nolt nolt-cli RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/base DESTINATION share/nolt/resources)
install(FILES ${NOLT_PKG}/linux/${NOLT_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${NOLT_PKG}/linux/${NOLT_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${NOLT_PKG}/linux/nolt.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${NOLT_PKG}/linux/nolt.png DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${NOLT_PKG}/linux/50-nolt.rules DESTINATION ${NOLT_UDEV_RULES_DIR})

# Man pages and the package's changelog go in compressed, without time stamps,
# as Debian expects them.
set(nolt_gz_dir ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${nolt_gz_dir})
function(nolt_gzip src dest)
  add_custom_command(OUTPUT ${dest} COMMAND gzip -9nc ${src} > ${dest} DEPENDS ${src} VERBATIM)
endfunction()
nolt_gzip(${NOLT_PKG}/linux/nolt.1 ${nolt_gz_dir}/nolt.1.gz)
nolt_gzip(${NOLT_PKG}/linux/nolt-cli.1 ${nolt_gz_dir}/nolt-cli.1.gz)
nolt_gzip(${NOLT_PKG}/debian/changelog ${nolt_gz_dir}/changelog.gz)
add_custom_target(nolt_packaging_files ALL
  DEPENDS ${nolt_gz_dir}/nolt.1.gz ${nolt_gz_dir}/nolt-cli.1.gz ${nolt_gz_dir}/changelog.gz)
install(FILES ${nolt_gz_dir}/nolt.1.gz ${nolt_gz_dir}/nolt-cli.1.gz DESTINATION share/man/man1)
install(FILES ${nolt_gz_dir}/changelog.gz ${NOLT_PKG}/debian/copyright DESTINATION share/doc/nolt)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nolt)
set(CPACK_PACKAGE_VENDOR "Lumo")
set(CPACK_PACKAGE_CONTACT "Lumo <support@lumo-keys.example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator for programmable USB keyboards")
# The extended description (CPack puts the summary above it); one string, as
# separate strings would be joined with ";".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
Nolt configures keyboards whose firmware speaks the VIA raw-HID protocol,
optionally with the Nolt protocol and its bootloader: keymap, encoders,
macros, tap dance, combos, key overrides, firmware settings, lighting,
saved layout files and firmware updates. Chinese by default, English
selectable. Includes nolt-cli, a command-line companion for scripts, and a
udev rule that lets the logged-in user reach Nolt keyboards and the Nolt
bootloader without root.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Libraries from the binaries; the CJK font the interface's Chinese texts need
# (the program asks the system's fonts for them and ships none) and Qt's own
# translations (its dialogs' buttons and labels in Chinese).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qttranslations5-l10n")
# pkexec runs the Linux macro recorder with the rights to read the keyboards.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${NOLT_PKG}/debian/postinst ${NOLT_PKG}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
