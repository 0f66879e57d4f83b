// The document-window fixture of the view tests, built into this program too.
#include "tests/shell_document/shell_document_fixture.cpp"
