#pragma once

// The text that says why a project file could not be opened: which file and what is wrong
// with it (a folder, FIFO or device in its place; a format or record of a newer version,
// with its number; a file that ends early or holds what no project holds, with the byte
// and the record where reading stopped). Empty when the failure is of no kind named here
// (the class library's own text then serves).

#include <exception>
#include <string>

namespace leaf {

std::string DescribeProjectLoadError(const std::string& path, std::exception_ptr error);

}  // namespace leaf
