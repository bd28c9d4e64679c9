#pragma once

namespace app {

// The program's name as the desktop and the helper programs see it. The program and every test
// binary set it here, so the tests run under the same name (a blank in it included).
void setIdentity();

} // namespace app
