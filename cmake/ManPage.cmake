# Makes the man page of one command-line tool from its page in docs/ (or, for the program,
# from the usage it prints), so each text is written once:
#   cmake -DNAME=qvflow -DSOURCE=docs/qvflow.md -DOUTPUT=qvflow.1.gz -DMD2MAN=go-md2man
#         -DVERSION=0.1.0 -P ManPage.cmake
# With -DUSAGE_OF=PROGRAM in place of SOURCE, PROGRAM --help gives the text and SUMMARY the
# one-line description. The page's first heading "# NAME: what it is" becomes the NAME
# section; the rest is the DESCRIPTION.
foreach(var NAME OUTPUT MD2MAN VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ManPage.cmake: ${var} is not given")
    endif()
endforeach()

if(DEFINED USAGE_OF)
    execute_process(COMMAND ${USAGE_OF} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ManPage.cmake: ${USAGE_OF} --help failed")
    endif()
    # An indented block keeps the usage's own line breaks.
    string(REGEX REPLACE "\n([^\n])" "\n    \\1" body "    ${usage}")
    set(summary "${SUMMARY}")
    string(CONCAT body "${body}\nThe manual (manual.md) and the pages it names are in the installation's\n"
             "documentation folder, share/doc/quorvane.\n")
else()
    file(READ ${SOURCE} text)
    string(FIND "${text}" "\n" end)
    string(SUBSTRING "${text}" 0 ${end} heading)
    string(SUBSTRING "${text}" ${end} -1 body)
    string(REGEX REPLACE "^# *[^:]*: *" "" summary "${heading}")
endif()

string(TOUPPER ${NAME} title)
string(CONCAT page "% ${title} 1 \"\" \"Quorvane ${VERSION}\" \"Quorvane Manual\"\n\n"
         "# NAME\n${NAME} - ${summary}\n\n# DESCRIPTION\n${body}")
string(REGEX REPLACE "\\.gz$" "" plain ${OUTPUT})
file(WRITE ${plain}.md "${page}")
execute_process(COMMAND ${MD2MAN} -in ${plain}.md -out ${plain} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "ManPage.cmake: ${MD2MAN} failed on ${plain}.md")
endif()
file(REMOVE ${plain}.md)
if(NOT plain STREQUAL OUTPUT)
    execute_process(COMMAND gzip -9nf ${plain} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "ManPage.cmake: gzip failed on ${plain}")
    endif()
endif()
