/*
 * Supplies an empty function, so calls may repeat or come in any order.
 */
#include "Platform/qvimage/EnableLZW.h"

void EnableLZW() {}
