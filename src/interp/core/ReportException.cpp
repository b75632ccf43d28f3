// How a command reports an exception that reached the interpreter.
#include <new>

#include "interp/core/CommandError.h"
#include "interp/core/TInterpreter.h"
#include "nbcore/filehandler/FileTools.h"

namespace nimbrel {

int TInterpreter::ReportException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const TException& e) {
        return Fail(e.Report());
    } catch (const FileTools::Error& e) {
        // The tag-file reader's failures are reported as their message.
        return Fail(e.message);
    } catch (const TCommandError& e) {
        return Fail(e.what());
    } catch (const TInternalError& e) {
        return Fail(e.what());
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(std::string("unexpected failure: ") + e.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}

} // namespace nimbrel
