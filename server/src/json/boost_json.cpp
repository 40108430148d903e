// Debian ships Boost.JSON header-only: its implementation is compiled here, once for the server.
#include <boost/json/src.hpp>
