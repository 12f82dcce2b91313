// Unknown rule names: once for the one-name form, once per side for the split form.
use tarvo::Serialize;

#[derive(Serialize)]
#[tarvo(rename_all = "camel")]
//~^ 22-29 unknown rename rule `rename_all = "camel"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
#[tarvo(rename_all(serialize = "Lowercase", deserialize = "none"))]
//~^ 32-43 unknown rename rule `rename_all = "Lowercase"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
//~^^ 59-65 unknown rename rule `rename_all = "none"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
#[tarvo(rename_all_fields = "snake-case")]
//~^ 29-41 unknown rename rule `rename_all = "snake-case"`, expected one of "lowercase", "UPPERCASE", "PascalCase", "camelCase", "snake_case", "SCREAMING_SNAKE_CASE", "kebab-case", "SCREAMING-KEBAB-CASE"
enum Rules {
    A,
}

fn main() {}
