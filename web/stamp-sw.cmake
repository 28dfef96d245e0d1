# Writes SITE/sw.js from TEMPLATE: the list of FILES to cache and a version
# made from their contents (FILES comma-separated), so that any change to the site is a new cache.
string(REPLACE "," ";" FILES "${FILES}")
set(digests "")
set(list "'./'")
foreach(file IN LISTS FILES)
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND list ", '${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILES_LIST "${list}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
