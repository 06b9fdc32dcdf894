# Units that only the design-time plug-in holds: the palette registration. The published-property
# tables, the grid's component editor and the designer services it relies on live in the Qt
# widget library (qtwidgets/CMakeLists.txt), which the plug-in links together with the runtime
# library: a widget the plug-in creates is then of the class a program links.
set(XO_DESIGN_SOURCES ${CMAKE_CURRENT_LIST_DIR}/../design/xoRegStuff.cpp)
