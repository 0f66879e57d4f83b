#include "tools/rc/token.h"

#include <strings.h>

bool Token::isWord(const char* word) const
{
    return kind == TokenKind::Word && strcasecmp(text.c_str(), word) == 0;
}

bool Token::isPunct(const char* punct) const
{
    return kind == TokenKind::Punct && text == punct;
}
