// Keeps the library buildable before its first source lands.
