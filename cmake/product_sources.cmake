# What the host, Windows and fuzz builds compile of the product: its sources
# (the entry point of VelmoraDemo.exe apart) and the page addresses they need.
get_filename_component(VELMORA_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

# The three web pages of the purchase prompts are settings of the build.
set(VELMORA_PURCHASE_PAGE_URL "https://velmora.example.com/buy" CACHE STRING "Purchase page of the full version")
set(VELMORA_PRODUCT_PAGE_URL "https://velmora.example.com/" CACHE STRING "Product page")
set(VELMORA_TRIAL_PAGE_URL "https://velmora.example.com/trial" CACHE STRING "Trial version page")

file(GLOB_RECURSE VELMORA_PRODUCT_SOURCES CONFIGURE_DEPENDS
  ${VELMORA_ROOT}/src/base/*.cpp
  ${VELMORA_ROOT}/src/app/*.cpp
  ${VELMORA_ROOT}/src/windows/*.cpp
  ${VELMORA_ROOT}/src/order/*.cpp
  ${VELMORA_ROOT}/src/hook/*.cpp
  ${VELMORA_ROOT}/src/engine/*.cpp)
list(FILTER VELMORA_PRODUCT_SOURCES EXCLUDE REGEX ".*/entry_windows\\.cpp$")

# The page addresses as the wide string literals that the product compiles in.
function(velmora_add_page_urls target)
  target_compile_definitions(${target} PRIVATE
    VELMORA_PURCHASE_PAGE_URL=L"${VELMORA_PURCHASE_PAGE_URL}"
    VELMORA_PRODUCT_PAGE_URL=L"${VELMORA_PRODUCT_PAGE_URL}"
    VELMORA_TRIAL_PAGE_URL=L"${VELMORA_TRIAL_PAGE_URL}")
endfunction()
