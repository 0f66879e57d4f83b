// The modal dialog driver of the alert tests, built into this program too.
#include "tests/alerts/dialog_driver.cpp"
