# Writes the seeds that are too big to keep in the repository, each into the folder of the
# target it feeds: cmake -DOUT=FOLDER -P MakeBigSeeds.cmake
#   fuzz_html_text/deep-nesting.html       100,000 nested <div>s around an entry
#   fuzz_html_text/many-attributes.html    one element with 200,000 distinct attributes
#   fuzz_html_text/deep-tables.html        10,000 nested tables, which the depth cap leaves
#                                          to the parser's own rules
#   fuzz_office_text/deep-nesting.xml      a Word body nested 100,000 elements deep
if(NOT OUT)
  message(FATAL_ERROR "usage: cmake -DOUT=FOLDER -P MakeBigSeeds.cmake")
endif()

set(entry "Ann Lee<br>12 Elm St<br>Concord NH 03301")

string(REPEAT "<div>" 100000 open)
string(REPEAT "</div>" 100000 close)
file(WRITE "${OUT}/fuzz_html_text/deep-nesting.html"
     "<!DOCTYPE html><html><body>${open}${entry}${close}<p>after</p></body></html>\n")

# Distinct names without a 200,000-step loop: ten names, then each level puts every digit
# in front of every name of the level before (10^5 names), once with "a" and once with "b".
set(names "")
foreach(digit RANGE 9)
  string(APPEND names " a${digit}=x")
endforeach()
foreach(level RANGE 2 5)
  set(longer "")
  foreach(digit RANGE 9)
    string(REPLACE " a" " a${digit}" part "${names}")
    string(APPEND longer "${part}")
  endforeach()
  set(names "${longer}")
endforeach()
string(REPLACE " a" " b" more "${names}")
file(WRITE "${OUT}/fuzz_html_text/many-attributes.html"
     "<!DOCTYPE html><html><body><p${names}${more}>${entry}</p></body></html>\n")

string(REPEAT "<table><tr><td>" 10000 open)
string(REPEAT "</td></tr></table>" 10000 close)
file(WRITE "${OUT}/fuzz_html_text/deep-tables.html" "<body>${open}${entry}${close}</body>\n")

string(REPEAT "<w:p><w:r>" 50000 open)
string(REPEAT "</w:r></w:p>" 50000 close)
file(WRITE "${OUT}/fuzz_office_text/deep-nesting.xml"
     "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
     "<w:body>${open}<w:t>Concord NH 03301</w:t>${close}</w:body></w:document>")
