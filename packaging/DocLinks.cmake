# cmake -DIN=README.md -DOUT=... -P DocLinks.cmake: the README as installed,
# in the documentation folder beside the documents of docs/; its links into
# docs/ lose the folder so that they still reach them there.
file(READ ${IN} text)
string(REPLACE "](docs/" "](" text "${text}")
file(WRITE ${OUT} "${text}")
