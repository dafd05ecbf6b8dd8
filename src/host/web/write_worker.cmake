# Writes OUTPUT, the served page's service worker, from TEMPLATE: the files KEPT (a comma-
# separated list of names in FOLDER) for it to keep, and a version that changes with any of
# them, so that a new build replaces what an earlier one left in the browser.
#   cmake -DTEMPLATE=service_worker.js -DFOLDER=served -DKEPT=a,b -DOUTPUT=... -P write_worker.cmake
string(REPLACE "," ";" kept "${KEPT}")
set(hashes "")
set(names "")
foreach(name ${kept})
  file(SHA256 ${FOLDER}/${name} hash)
  string(APPEND hashes "${hash}")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING "${version}" 0 16 PAGE_VERSION)
string(REPLACE ";" ", " PAGE_FILES "${names}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
