# Run by CPack on the staged tree, before the .deb is made of it: what
# Debian asks of a package beyond what make install puts in a prefix.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")

# Policy 11.11: a game's binary lives in /usr/games (on every user's PATH),
# while make install keeps PREFIX/bin, on everyone's PATH, root's too.
file(MAKE_DIRECTORY "${root}/games")
file(RENAME "${root}/bin/quolbrin" "${root}/games/quolbrin")
file(GLOB left "${root}/bin/*")
if(left)
  message(FATAL_ERROR "only quolbrin belongs in /usr/games; also installed in bin: ${left}")
endif()
file(REMOVE_RECURSE "${root}/bin")

# Stripped as dh_strip does: the symbols, and the compiler's notes that
# nothing reads.
execute_process(
  COMMAND "${CPACK_QUOLBRIN_STRIP}" --remove-section=.comment --remove-section=.note "${root}/games/quolbrin"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot strip ${root}/games/quolbrin")
endif()

file(MAKE_DIRECTORY "${root}/share/lintian/overrides")
file(COPY_FILE "${CPACK_QUOLBRIN_SOURCE_DIR}/lintian-overrides" "${root}/share/lintian/overrides/quolbrin")
file(CHMOD "${root}/share/lintian/overrides/quolbrin" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
