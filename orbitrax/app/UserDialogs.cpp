/*
 * Supplies one shared instance of the cancelling base dialogs, created on first use.
 */
#include "orbitrax/app/UserDialogs.h"

UserDialogs& NoDialogs() {
    static UserDialogs none;
    return none;
}
