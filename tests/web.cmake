# The browser build in headless Chromium (label web): tests/web/web_test.mjs against build/web/site,
# which `make test` builds first (`make web`); these tests build nothing themselves and are
# skipped when there is no site. gobbler-sim gives the expected traces and pictures.
set(GOBBLER_WEB_SITE_DIR ${PROJECT_SOURCE_DIR}/build/web/site CACHE PATH "The browser build's site the web tests drive")
# Node comes with the browser's toolchain (scripts/install-deps --web), maybe after this
# configuration: ctest finds it on the path when the tests run.
# A name pattern that matches nothing skips every test and exits 0 (Node 20): a suite renamed in
# web_test.mjs would pass without running. Node's summary "# pass 0" fails it instead.
foreach(suite identity page screens problems site)
  add_test(NAME web.${suite}
    COMMAND node --test-name-pattern=^${suite}$ ${CMAKE_CURRENT_LIST_DIR}/web/web_test.mjs
            ${GOBBLER_WEB_SITE_DIR} $<TARGET_FILE:gobbler-sim> ${CMAKE_CURRENT_LIST_DIR}/replays)
  set_tests_properties(web.${suite} PROPERTIES LABELS web TIMEOUT 120 SKIP_RETURN_CODE 77
    FAIL_REGULAR_EXPRESSION "# pass 0[^0-9]")
endforeach()

# The site's JavaScript type-checked (tsc --checkJs, the npm packages of tests/web), and the
# site's server against odd requests: both need Node and the npm packages alone, no site.
add_test(NAME web.types COMMAND node ${CMAKE_CURRENT_LIST_DIR}/web/type_check.mjs)
add_test(NAME web.server COMMAND node --test ${CMAKE_CURRENT_LIST_DIR}/web/server_test.mjs)
set_tests_properties(web.types web.server PROPERTIES LABELS web TIMEOUT 120 FAIL_REGULAR_EXPRESSION "# pass 0[^0-9]")
