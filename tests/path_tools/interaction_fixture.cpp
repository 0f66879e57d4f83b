// The scripted-input document window of the interaction tests, built into
// this program too.
#include "tests/shell_interaction/interaction_fixture.cpp"
